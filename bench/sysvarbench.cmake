# The benchmark of reading system variables by name (see sysvarbench.cpp);
# included from this folder's CMakeLists.txt.
add_executable(sysvarbench ${CMAKE_CURRENT_LIST_DIR}/sysvarbench.cpp)
target_link_libraries(sysvarbench PRIVATE nardek_sysvars nardek_hostapp nardek_database JqKernelCore kr_oda Qt5::Core)
