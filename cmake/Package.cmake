# The Debian package (cpack -G DEB in the build folder, or scripts/package.sh):
# the installed tree under /usr, its shared-library dependencies found by
# dpkg-shlibdeps, and the few run-time needs no library names (fonts, the
# desktop's "open"). udev is told about the rule after installing and removing.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "keyloft")
set(CPACK_PACKAGE_VENDOR "Keyloft")
set(CPACK_PACKAGE_CONTACT "Keyloft <support@keyloft.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configure an RGB membrane keyboard: keys, macros, lighting, profiles")
set(CPACK_PACKAGE_DESCRIPTION
    "Keyloft remaps the keys of its keyboard on two layers, records macros from the keyboard,\n"
    "sets its built-in and software lighting (per-key colours, a music visualizer, screen\n"
    "colours) and keeps up to 200 profiles, by cable or through the keyboard's receiver.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps looks for the program's own TesselUI beside it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${KEYLOFT_RUNTIME_DIR}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-open-sans, fonts-liberation2, fonts-wqy-microhei, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/data/debian/postinst;${PROJECT_SOURCE_DIR}/data/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
