# Third-party libraries behind the XML document and JPEG codec interfaces.
find_package(pugixml REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(stampwise_platform PUBLIC pugixml::pugixml JPEG::JPEG)
