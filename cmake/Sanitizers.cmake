# Sanitizer and fuzzing flags apply to every target of the build, so that the
# libraries and the tests that link them are instrumented alike.
if(DRAVELO_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(DRAVELO_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT DRAVELO_SANITIZE STREQUAL "")
    message(FATAL_ERROR "DRAVELO_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(DRAVELO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "DRAVELO_FUZZ needs clang (for example CXX=clang++-14)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
