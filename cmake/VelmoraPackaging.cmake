# The Debian package: `cpack -G DEB` in the build folder writes
# velmora_<version>_<arch>.deb. Its dependencies are read from the programs
# by dpkg-shlibdeps (dpkg-dev), so they name exactly the Qt 6, SQLite and C++
# runtime packages the build linked against.

set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Zonteq)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velmora developers <velmora@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "channel list editor for Corvid200, Veyra300 and Veyra400 satellite receivers")
set(CPACK_PACKAGE_DESCRIPTION
    "Velmora edits the channel database of the Corvid200, Veyra300 and Veyra400\n\
satellite receivers (satellites, transponders, channels, favourite groups,\n\
LNB settings and options, kept in one SQLite file) and moves it to and from\n\
the receiver over USB or a serial line (ZMODEM). The package also holds\n\
velmora-transfer for scripted transfers, velmora-sampledb for sample\n\
databases and velmora-stb-sim, a simulated receiver.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VELMORA_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libquillon comes with the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR})

include(CPack)
