# `cpack -G DEB` in a build folder makes a Debian package of what `cmake --install` puts.
set(CPACK_PACKAGE_NAME sonelka)
set(CPACK_PACKAGE_VENDOR tavur)
set(CPACK_PACKAGE_CONTACT "tavur <sonelka@tavur.jp>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "WAVE player that shows each track's text and picture")
set(CPACK_PACKAGE_DESCRIPTION
    "SONELKA plays the WAVE files of one folder from a sorted playlist, with repeat\nmodes, and shows the text and the picture of the same name beside each track.\nThe texts can be edited and saved. The user interface is Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a Japanese face every Japanese character is drawn as a box; the shared
# libraries found by SHLIBDEPS are added to these.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-noto-cjk | fonts-takao-gothic")
# The faces that stand for the Japanese Windows faces the windows were drawn for.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-mincho, fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
