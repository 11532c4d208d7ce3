# One static library per layer, made from every .cpp in the layer's folder, so that adding a
# module is adding its files.
function(sf_layer name)
    cmake_parse_arguments(L "" "" "DEPS;SYSTEM;EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(skip ${L_EXCLUDE})
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${skip})
    endforeach()
    add_library(sf_${name} STATIC ${sources})
    target_include_directories(sf_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(sf_${name} PUBLIC ${L_DEPS} PRIVATE ${L_SYSTEM})
    target_compile_options(sf_${name} PRIVATE ${SF_WARNINGS})
endfunction()

# One test program per layer: tests/<layer>/*.cpp against that layer's library.
function(sf_layer_tests name)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp)
    add_executable(${name}_tests ${sources})
    target_link_libraries(${name}_tests PRIVATE sf_${name} ${ARGN} GTest::gtest GTest::gtest_main)
    target_compile_options(${name}_tests PRIVATE ${SF_WARNINGS})
    target_compile_definitions(${name}_tests PRIVATE
        SF_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SF_GAME_DIR="${SF_GAME_DIR}")
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES TIMEOUT 120 LABELS ${name})
endfunction()
