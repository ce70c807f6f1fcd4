# Third-party browser modules, copied from node_modules (installed by npm from
# package-lock.json) into the served static folder. Included from the root
# CMakeLists.txt; the same file runs in script mode to do the copying, so the
# list below is the one place that names the files.

set(QUILBY_VENDOR_FILES
  "preact/dist/preact.mjs=preact.mjs"
  "preact/hooks/dist/hooks.mjs=preact-hooks.mjs"
  "preact/LICENSE=preact.LICENSE.txt"
  "htm/dist/htm.mjs=htm.mjs"
  "htm/preact/index.mjs=htm-preact.mjs"
  "htm/LICENSE=htm.LICENSE.txt"
  "uplot/dist/uPlot.esm.js=uplot.mjs"
  "uplot/dist/uPlot.min.css=uplot.css"
  "uplot/LICENSE=uplot.LICENSE.txt"
)

if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DQUILBY_NODE_MODULES=<dir> -DQUILBY_VENDOR_OUT=<dir> -P vendor.cmake
  file(MAKE_DIRECTORY "${QUILBY_VENDOR_OUT}")
  foreach(entry IN LISTS QUILBY_VENDOR_FILES)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    if(NOT EXISTS "${QUILBY_NODE_MODULES}/${from}")
      message(FATAL_ERROR "Missing ${QUILBY_NODE_MODULES}/${from}: run `npm ci` in the source folder first.")
    endif()
    file(COPY_FILE "${QUILBY_NODE_MODULES}/${from}" "${QUILBY_VENDOR_OUT}/${to}" ONLY_IF_DIFFERENT)
  endforeach()
  return()
endif()

add_custom_target(quilby_vendor ALL
  COMMAND ${CMAKE_COMMAND}
          -DQUILBY_NODE_MODULES=${PROJECT_SOURCE_DIR}/node_modules
          -DQUILBY_VENDOR_OUT=${QUILBY_DATA_OUT}/static/vendor
          -P ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Copying browser modules into ${QUILBY_DATA_OUT}/static/vendor"
  VERBATIM)
