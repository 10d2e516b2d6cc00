# Third-party libraries behind the XML document and JPEG codec interfaces.
find_package(pugixml REQUIRED)
find_package(JPEG REQUIRED)
# PRIVATE: only the backend sees their headers; a static library still passes them on to the link.
target_link_libraries(stampwise_platform PRIVATE pugixml::pugixml JPEG::JPEG)
