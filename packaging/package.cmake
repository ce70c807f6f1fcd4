# The Debian package (`make package`): the program in /usr/bin, its data in
# /usr/share/quilby, a desktop entry with the app's icons, the manual page and
# the copyright file, with dependencies found by dpkg-shlibdeps. Included from
# the root CMakeLists.txt; a packaged build (QUILBY_PACKAGED=ON) looks for its
# data there.

set(QUILBY_PACKAGE_OUT ${CMAKE_BINARY_DIR}/packaging)
set(QUILBY_READABLE OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Debian wants the manual page and the changelog compressed, reproducibly.
foreach(doc quilby.1 changelog)
  add_custom_command(OUTPUT ${QUILBY_PACKAGE_OUT}/${doc}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILBY_PACKAGE_OUT}
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/${doc} > ${QUILBY_PACKAGE_OUT}/${doc}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${doc}
    VERBATIM)
endforeach()
add_custom_target(quilby_package_docs ALL DEPENDS ${QUILBY_PACKAGE_OUT}/quilby.1.gz ${QUILBY_PACKAGE_OUT}/changelog.gz)

install(TARGETS quilby RUNTIME DESTINATION bin)
install(DIRECTORY ${QUILBY_DATA_OUT}/ DESTINATION share/quilby
  FILE_PERMISSIONS ${QUILBY_READABLE}
  PATTERN "make-icons.mjs" EXCLUDE
  PATTERN "vendor.cmake" EXCLUDE)
install(FILES packaging/quilby.desktop DESTINATION share/applications PERMISSIONS ${QUILBY_READABLE})
foreach(size 192 512)
  install(FILES static/icon-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
    RENAME quilby.png PERMISSIONS ${QUILBY_READABLE})
endforeach()
install(FILES ${QUILBY_PACKAGE_OUT}/quilby.1.gz DESTINATION share/man/man1 PERMISSIONS ${QUILBY_READABLE})
install(FILES packaging/copyright ${QUILBY_PACKAGE_OUT}/changelog.gz DESTINATION share/doc/quilby
  PERMISSIONS ${QUILBY_READABLE})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quilby)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "double-entry bookkeeping for small landlords and businesses")
set(CPACK_PACKAGE_DESCRIPTION
  "Quilby keeps the books of small landlords and small businesses on the user's
own computer: one program that serves its screens to the browser on 127.0.0.1
only. Each company is one SQLite database that exists on disk only encrypted
(AES-256-GCM under a key derived by scrypt from its password), re-encrypted and
verified after every change.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quilby developers <developers@quilby.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, chromium | x-www-browser")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
