# Builds the self-contained recovery page: every /*@<file>@*/ marker in the
# template is replaced by that file from node_modules (installed by npm from
# package-lock.json), so that the page needs no network at all.
# cmake -DQUILBY_NODE_MODULES=<dir> -DPAGE_IN=<template> -DPAGE_OUT=<file> -P page.cmake

file(READ "${PAGE_IN}" page)
string(REGEX MATCHALL "/\\*@[^@]+@\\*/" markers "${page}")
foreach(marker IN LISTS markers)
  string(REGEX REPLACE "^/\\*@(.+)@\\*/$" "\\1" module_file "${marker}")
  if(NOT EXISTS "${QUILBY_NODE_MODULES}/${module_file}")
    message(FATAL_ERROR "Missing ${QUILBY_NODE_MODULES}/${module_file}: run `npm ci` in the source folder first.")
  endif()
  file(READ "${QUILBY_NODE_MODULES}/${module_file}" code)
  string(FIND "${code}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${module_file} cannot be inlined: it contains a closing script tag")
  endif()
  string(REPLACE "${marker}" "${code}" page "${page}")
endforeach()
file(WRITE "${PAGE_OUT}.tmp" "${page}")
file(RENAME "${PAGE_OUT}.tmp" "${PAGE_OUT}")
