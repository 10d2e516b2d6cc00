# System libraries of the Win32 backend: COM, WIC for the thumbnail codec, shell memory streams,
# the command-line splitter, loopback sockets that wake the event loop for the hand-off.
target_link_libraries(stampwise_platform PUBLIC ole32 oleaut32 uuid shlwapi shell32 windowscodecs ws2_32)
