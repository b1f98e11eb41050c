# croplink_fuzzer(NAME SOURCES ... LIBS ... CORPUS DIR)
#
# A libFuzzer harness. With CROPLINK_FUZZ (the fuzz preset, clang) it is a
# fuzzer that CTest runs for CROPLINK_FUZZ_SECONDS on its committed seeds
# (new inputs go to a work folder in the build); in the other builds it
# replays the seeds once, so every crash kept as a seed stays a test.
set(CROPLINK_FUZZ_SECONDS 8 CACHE STRING "How long CTest runs each fuzzer")
set(CROPLINK_FUZZ_REPLAY ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)

function(croplink_fuzzer name)
    cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
    if(CROPLINK_FUZZ)
        add_executable(${name} ${F_SOURCES})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
        add_test(NAME ${name} COMMAND sh -c
            "mkdir -p '${work}/corpus' '${work}/artifacts' && exec \"$0\" -max_total_time=${CROPLINK_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=3072 -print_final_stats=1 -artifact_prefix='${work}/artifacts/' '${work}/corpus' '${F_CORPUS}'"
            $<TARGET_FILE:${name}>)
        math(EXPR limit "${CROPLINK_FUZZ_SECONDS} + 120")
        set_tests_properties(${name} PROPERTIES TIMEOUT ${limit})
    else()
        add_executable(${name} ${F_SOURCES} ${CROPLINK_FUZZ_REPLAY})
        add_test(NAME ${name}_seeds COMMAND ${name} ${F_CORPUS})
    endif()
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    add_dependencies(fuzzers ${name})
endfunction()

if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
endif()
