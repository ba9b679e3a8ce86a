# Warnings and optional sanitizers for every target of the project.
option(PLUSITEM_WERROR "Treat warnings as errors" OFF)
option(PLUSITEM_ASAN "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

function(plusitem_compiler_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  # Everything may end up inside the plug-in, which must unload on dlclose: a GNU unique symbol
  # (from an inline function's static) would pin it in memory.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
  if(PLUSITEM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(PLUSITEM_ASAN)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
