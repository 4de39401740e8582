# The installed game and its Debian package (tests/tools/install_test.py): an
# install into a temporary prefix, moved, runs headless to the main menu on its
# own; the .deb holds the game and names the runtime packages it links. Both read
# the build folder's perfect-spot, which the whole build makes first.
find_package(Python3 3.9 REQUIRED COMPONENTS Interpreter)

foreach(suite InstalledGame DebianPackage)
  add_test(NAME Install.${suite}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/tools/install_test.py -v ${suite}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(Install.${suite} PROPERTIES TIMEOUT 300
    # Both install from this build folder, which records what it installed.
    RESOURCE_LOCK ps_install_tree
    ENVIRONMENT "PS_CXX_FLAGS=${CMAKE_CXX_FLAGS};PS_BUILD_DIR=${CMAKE_BINARY_DIR};PS_SOURCE_DIR=${CMAKE_SOURCE_DIR};PS_CMAKE=${CMAKE_COMMAND};PS_CPACK=${CMAKE_CPACK_COMMAND}")
endforeach()
