# Header-only libraries taken from the build machine for a cross-build: only
# their own folder is copied in, so no other host header can be picked up.
find_path(CROPLINK_HOST_NLOHMANN_JSON nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(COPY ${CROPLINK_HOST_NLOHMANN_JSON}/nlohmann DESTINATION ${host_headers})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${host_headers})
