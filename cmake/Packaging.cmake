# A Debian package of the installed files: cpack -G DEB in the build folder.
# Library dependencies are computed by dpkg-shlibdeps (package dpkg-dev; it
# also brings the browser engine's helper process); what is loaded at run
# time without linking is listed by hand.
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VENDOR "Quillon")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese editor for hand-written HTML pages")
set(CPACK_PACKAGE_DESCRIPTION "Quillon edits the raw HTML of one page at a time in an edit control that
colours tags and text, with pop-up lists of tags, attributes and values,
dialogs that compose markup and a preview window. Its companion program
Lexmend edits the input-assistance dictionaries. The user interface is
Japanese.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillon developers <quillon@users.noreply.github.com>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/quillon/quillon")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Japanese texts for the standard dialogs, the fonts that stand in for
# the Windows font names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-noto-cjk")
# xdotool brings an external browser's window to the front; without the
# fcitx5 module for Qt 6, fcitx5 (KDE and many other desktops) converts no
# Japanese in the editor at all (IBus works through Qt's own plugin).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdotool, fcitx5-frontend-qt6")
include(CPack)
