# The Debian package: cpack -G DEB (scripts/build-deb.sh), dependencies from dpkg-shlibdeps.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnevik)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Tarnevik-Projekt")
set(CPACK_PACKAGE_CONTACT "Tarnevik-Projekt <kontakt@tarnevik.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own German texts (buttons of the standard dialogs) are loaded at run time, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# Native windows under Wayland; without it Qt falls back to XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-extra, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups, printer-driver-cups-pdf")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "immerwährender Kalender mit Feiertagen, Mondphasen und Sonnenzeiten")
# The synopsis is the summary above; CPack indents these lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tarnevik ist ein immerwährender Kalender für einen Benutzer, ganz auf
Deutsch. Er zeigt ein halbes Jahr in sechs Monatsblättern mit
Kalenderwochen, hebt Feiertage und Termine hervor, die als Regeln für jedes
Jahr gespeichert sind, und nennt für den gewählten Tag Sonnenaufgang und
-untergang, Mondaufgang und -untergang, Mondphase und Sternzeichen am
eigenen Ort.

Dazu gehört tarnevik-cli, das die Feiertage eines Jahres auflistet und als
iCalendar-Datei für andere Kalenderprogramme ausgibt.")
include(CPack)
