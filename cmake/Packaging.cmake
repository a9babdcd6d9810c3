# The Debian package (`cpack -G DEB` in the build folder, or scripts/package.sh): what
# `cmake --install` installs, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGE_VENDOR "Veltrix Inc.")
set(CPACK_PACKAGE_CONTACT "Veltrix Inc. <support@quillmark.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.quillmark.example")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "time tracking for a small office")
# The long description; CPack puts the summary above it as the package's synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillmark keeps employees, projects and activities, and timesheets: for one
employee and one day, the hours spent on one project and activity, billable
or not, with a note. It shows day and period totals, finds entries by words,
prints and exports reports of hours, exports tables and timesheets, and lets
several workstations share one database.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the program links come from dpkg-shlibdeps. What it loads at run time is not
# linked, so it is named here: Qt's SQLite driver and platform plugins, and the fonts that stand
# in for the ones its windows and reports name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, libqt6sql6-sqlite, qt6-qpa-plugins")
# The package holds the program alone: installing must not wait for the tests to build.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
