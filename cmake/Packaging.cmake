# The Linux edition as a Debian package: `cpack -G DEB` in the build folder (scripts/package-deb.sh)
# makes tavelin_<version>_<arch>.deb with the program, the register report tavelin-relatorio,
# its desktop entry and its icon. The
# libraries it links come from dpkg-shlibdeps; the Firebird client is loaded at run time, so it
# is recommended, not required, as is Wine's MS Sans Serif font.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tavelin developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Writes the CPF and CNPJ numbers of a client register in their standard form")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavelin normalises the Brazilian CPF and CNPJ numbers of the client register of an ERP,\
 held in Paradox tables, a Firebird database or an ODBC data source.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libfbclient2, fonts-wine")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-postgresql, tdsodbc")
include(CPack)
