# Warnings, hardening and optional sanitizers for every target of the project.
option(PLUSITEM_WERROR "Treat warnings as errors" OFF)
option(PLUSITEM_ASAN "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(PLUSITEM_TSAN "Build with ThreadSanitizer" OFF)
option(PLUSITEM_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

function(plusitem_compiler_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  # Everything may end up inside the plug-in, which must unload on dlclose: a GNU unique symbol
  # (from an inline function's static) would pin it in memory.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
  # In a unity build each source file is compiled as an included one, and GCC then warns about
  # every class of the file that holds a type of its own unnamed namespace: no fault in a source
  # file (the warning is meant for headers), so it is off for unity targets only.
  get_target_property(unity ${target} UNITY_BUILD)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND unity)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  # Hardened as Debian builds its own packages (dpkg-buildflags): glibc's checked string and
  # memory functions, which need the optimiser (glibc warns at -O0) and bypass the sanitizers'
  # interceptors; and relocations made read-only once all are bound at load time, as a host's
  # RTLD_NOW asks for anyway.
  if(NOT PLUSITEM_ASAN AND NOT PLUSITEM_TSAN AND NOT PLUSITEM_FUZZ)
    target_compile_definitions(
      ${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endif()
  target_link_options(${target} PRIVATE LINKER:-z,relro LINKER:-z,now)
  if(PLUSITEM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(PLUSITEM_ASAN)
    # Any undefined behaviour stops the program, so a test run cannot pass over a report.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all)
  endif()
  if(PLUSITEM_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  if(PLUSITEM_FUZZ)
    # Coverage for libFuzzer everywhere; the fuzz targets themselves link its driver.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                           -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
