# The Linux edition as a Debian package: `cpack -G DEB` in the build folder (scripts/package-deb.sh)
# makes tavelin_<version>-<release>_<arch>.deb with both programs (installed by their own
# folders), the desktop entry, the icons, the AppStream metadata, the manual pages in English
# and Portuguese, and under /usr/share/doc/tavelin the README, the LEIAME, the changelogs and the
# copyright, as Debian's policy places them. The libraries the programs link come from
# dpkg-shlibdeps; the Firebird client is loaded at run time, so it is recommended, not required,
# as is Wine's MS Sans Serif font. scripts/package-deb.sh runs lintian over the package.

# Who answers for the package, and where the project lives: set once here.
set(TAVELIN_MAINTAINER "Tavelin <tavelin@tavelin.com.br>" CACHE STRING
    "The package's maintainer, name and address")
set(TAVELIN_HOMEPAGE "https://tavelin.com.br/" CACHE STRING "The project's home page")
set(TAVELIN_APPSTREAM_ID "br.com.tavelin.Tavelin")
# The Debian revision of this packaging of the version (a package of our own, not Debian's).
set(TAVELIN_DEBIAN_RELEASE 1)
set(TAVELIN_DEBIAN_VERSION ${PROJECT_VERSION}-${TAVELIN_DEBIAN_RELEASE})
string(TIMESTAMP TAVELIN_BUILD_TIME_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(package_dir ${CMAKE_BINARY_DIR}/package-files)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tavelin)

# Debian wants manual pages and changelogs compressed with gzip -9, without a time stamp.
set(compressed)
function(tavelin_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND gzip -9 -n -c ${source} > ${output}
        DEPENDS ${source}
        VERBATIM)
    set(compressed ${compressed} ${output} PARENT_SCOPE)
endfunction()

# The manual pages: NAME.1.in in English, NAME.pt_BR.1.in in Portuguese.
foreach(page Tavelin tavelin-relatorio)
    foreach(language en pt_BR)
        if(language STREQUAL en)
            set(in ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1.in)
            set(destination ${CMAKE_INSTALL_MANDIR}/man1)
        else()
            set(in ${PROJECT_SOURCE_DIR}/packaging/man/${page}.${language}.1.in)
            set(destination ${CMAKE_INSTALL_MANDIR}/${language}/man1)
        endif()
        set(page_file ${package_dir}/man/${language}/${page}.1)
        configure_file(${in} ${page_file} @ONLY)
        tavelin_gzip(${page_file} ${page_file}.gz)
        install(FILES ${page_file}.gz DESTINATION ${destination})
    endforeach()
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${package_dir}/changelog.Debian
    @ONLY)
tavelin_gzip(${package_dir}/changelog.Debian ${package_dir}/changelog.Debian.gz)
tavelin_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${package_dir}/changelog.gz)
tavelin_gzip(${PROJECT_SOURCE_DIR}/README.md ${package_dir}/README.md.gz)
add_custom_target(tavelin_package_files ALL DEPENDS ${compressed})

configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${package_dir}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tavelin.metainfo.xml.in
    ${package_dir}/${TAVELIN_APPSTREAM_ID}.metainfo.xml @ONLY)

install(FILES ${package_dir}/copyright ${package_dir}/changelog.Debian.gz
    ${package_dir}/changelog.gz ${package_dir}/README.md.gz
    ${PROJECT_SOURCE_DIR}/resources/windows/LEIAME.txt
    DESTINATION ${doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tavelin)
install(FILES ${PROJECT_SOURCE_DIR}/resources/tavelin.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${package_dir}/${TAVELIN_APPSTREAM_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The pictures of the Windows icon, one per size (resources/make-icon.sh).
foreach(size 16 24 32 48 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/tavelin-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME tavelin.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TAVELIN_DEBIAN_RELEASE})
set(CPACK_PACKAGE_CONTACT "${TAVELIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVELIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAVELIN_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "normalises the CPF and CNPJ numbers of a client register")
# The lines of the long description stay within 80 columns, as Debian's tools show them.
set(CPACK_PACKAGE_DESCRIPTION "Tavelin writes the Brazilian CPF and CNPJ numbers of the client\n\
register of an ERP in their standard form, the alphanumeric CNPJs included,\n\
and fills an empty person type. The register is held in Paradox tables, on a\n\
Firebird server or behind an ODBC data source. The register report,\n\
tavelin-relatorio, tells before a pass what it would change, writing nothing.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libfbclient2, fonts-wine")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-postgresql, tdsodbc")
include(CPack)
