# vantorel_library(NAME SOURCES files... LIBS libs...): one static library per source folder.
function(vantorel_library name)
    cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${L_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()
# vantorel_test(NAME SOURCES... LIBS ...): one QtTest executable registered with ctest, headless.
# Tests that use the doubles and helpers of tests/support link vantorel_testsupport.
function(vantorel_test name)
    cmake_parse_arguments(T "NO_SANITIZER" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
        VANTOREL_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
        VANTOREL_RTF_CORPUS="${VANTOREL_RTF_CORPUS}"
        VANTOREL_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    # Tests that cannot run under the sanitizers (the browser engine) run in the release build.
    if(T_NO_SANITIZER)
        set_tests_properties(${name} PROPERTIES LABELS release-only)
        if(VANTOREL_SANITIZE)
            set_tests_properties(${name} PROPERTIES DISABLED TRUE)
        endif()
    endif()
endfunction()
