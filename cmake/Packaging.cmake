# Installing Brimwell as a desktop app (`cmake --install`, `make install`) and packaging it
# as a .deb (`cpack -G DEB`, `make deb`). The OCR module goes to a private library folder,
# where the app looks for it; the package's prefix is the build's, so that folder is the same
# on disk as in the executable.

set(BRIMWELL_APP_ID com.quenmarsh.brimwell)

install(TARGETS brimwell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS brimwell_ocr LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/brimwell)
# The desktop entry is written at install time, for the prefix installed to.
install(CODE "set(BRIMWELL_ENTRY_SOURCE \"${PROJECT_SOURCE_DIR}/data/${BRIMWELL_APP_ID}.desktop\")
set(BRIMWELL_ENTRY_STAGE \"${PROJECT_BINARY_DIR}/install\")
set(BRIMWELL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(BRIMWELL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(SCRIPT cmake/InstallDesktopEntry.cmake)
install(FILES data/${BRIMWELL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/brimwell.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The tray icon's symbolic forms, which a StatusNotifierItem host finds by name and tints in
# its own colours; hicolor's index lists symbolic/apps as a scalable folder.
install(FILES data/icons/brimwell-symbolic.svg data/icons/brimwell-paused-symbolic.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)

set(CPACK_PACKAGE_NAME brimwell)
set(CPACK_PACKAGE_VENDOR Quenmarsh)
set(CPACK_PACKAGE_CONTACT "Brimwell maintainers <brimwell@quenmarsh.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clipboard history with a panel of cards")
set(CPACK_PACKAGE_DESCRIPTION
    "Brimwell records everything you copy, with every format the copying app offered, and brings it back from a floating panel on a global shortcut.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the QML modules, the platform
# plugins, the SVG plugins for the icons, the hicolor theme's index (without it no theme
# lookup finds the app's icon, in the desktop's menus or in the app's own windows) and the
# English OCR model.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtquick-layouts, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtqml-workerscript, qt6-qpa-plugins, qt6-image-formats-plugins, libqt6svg6, hicolor-icon-theme, tesseract-ocr-eng")
# Opens the download page of an update (QDesktopServices hands links to xdg-open); draws the
# windows natively in a Wayland session, where Qt otherwise falls back to XWayland and a
# session without XWayland could not show them at all; Qt's own translations, for the texts
# of the standard dialogs and the key names in menus in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland, qt6-translations-l10n")
include(CPack)
