# Install rules and the Debian package: `cmake --install` puts the three programs and their data in the usual
# places, and `cpack -G DEB` (./scripts/package.sh) makes the .deb from the same rules.
include(GNUInstallDirs)

set(TAVIX_APP_ID "example.tavix.Corlan")
set(TAVIX_PACKAGE "tavix-corlan")
set(TAVIX_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/${TAVIX_PACKAGE}")
set(TAVIX_DEBIAN_RELEASE 1)
# Installed folders are 0755 whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(_data "${CMAKE_SOURCE_DIR}/data")
set(_packaged "${CMAKE_BINARY_DIR}/packaged")
file(MAKE_DIRECTORY "${_packaged}")

# Manual pages and the Debian changelog are installed compressed, reproducibly (no name, no time stamp).
set(_pages tavix-service.1 tavix-crypt.1)
if(TAVIX_BUILD_UI)
  list(APPEND _pages tavix-corlan.1)
endif()
set(_compressed)
set(TAVIX_MAN_PAGES)
foreach(_page IN LISTS _pages)
  add_custom_command(OUTPUT "${_packaged}/${_page}.gz"
    COMMAND gzip -9n -c "${_data}/man/${_page}" > "${_packaged}/${_page}.gz"
    DEPENDS "${_data}/man/${_page}" VERBATIM)
  list(APPEND _compressed "${_packaged}/${_page}.gz")
  list(APPEND TAVIX_MAN_PAGES "${_packaged}/${_page}.gz")
endforeach()
add_custom_command(OUTPUT "${_packaged}/changelog.Debian.gz"
  COMMAND gzip -9n -c "${_data}/debian/changelog" > "${_packaged}/changelog.Debian.gz"
  DEPENDS "${_data}/debian/changelog" VERBATIM)
list(APPEND _compressed "${_packaged}/changelog.Debian.gz")
add_custom_target(tavix_packaged_files ALL DEPENDS ${_compressed})

if(TAVIX_BUILD_UI)
  install(TARGETS tavix-corlan RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  install(FILES "${_data}/${TAVIX_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${_data}/${TAVIX_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
  install(FILES "${_data}/icons/${TAVIX_APP_ID}.svg"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
  foreach(_size 48 128)
    install(FILES "${_data}/icons/${TAVIX_APP_ID}-${_size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps"
            RENAME "${TAVIX_APP_ID}.png")
  endforeach()
endif()
install(TARGETS tavix-service tavix-crypt RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES ${TAVIX_MAN_PAGES} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${_data}/debian/copyright" "${_packaged}/changelog.Debian.gz" DESTINATION "${TAVIX_DOC_DIR}")
install(FILES "${_data}/debian/lintian-overrides" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
        RENAME "${TAVIX_PACKAGE}")
# The guide with the pictures it shows.
install(FILES "${CMAKE_SOURCE_DIR}/docs/guide.md" DESTINATION "${TAVIX_DOC_DIR}")
file(STRINGS "${CMAKE_SOURCE_DIR}/docs/guide.md" _guide_pictures REGEX "\\(screenshots/[a-z0-9-]+\\.png\\)")
set(_pictures)
foreach(_line IN LISTS _guide_pictures)
  string(REGEX MATCHALL "screenshots/[a-z0-9-]+\\.png" _found "${_line}")
  list(APPEND _pictures ${_found})
endforeach()
list(REMOVE_DUPLICATES _pictures)
list(TRANSFORM _pictures PREPEND "${CMAKE_SOURCE_DIR}/docs/")
install(FILES ${_pictures} DESTINATION "${TAVIX_DOC_DIR}/screenshots")
# The service is for those who run one: its configuration and systemd unit are examples to copy, not
# something installing the desktop program should start.
install(FILES "${CMAKE_SOURCE_DIR}/deploy/tavix-service.conf" "${CMAKE_SOURCE_DIR}/deploy/tavix-service.service"
        DESTINATION "${TAVIX_DOC_DIR}/examples")

# The Debian changelog names the version being packaged.
file(STRINGS "${_data}/debian/changelog" _changelog_head LIMIT_COUNT 1)
if(NOT _changelog_head MATCHES "^${TAVIX_PACKAGE} \\(${PROJECT_VERSION}-${TAVIX_DEBIAN_RELEASE}\\) ")
  message(WARNING "data/debian/changelog does not start with version ${PROJECT_VERSION}-${TAVIX_DEBIAN_RELEASE}")
endif()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${TAVIX_PACKAGE}")
set(CPACK_PACKAGE_VENDOR "Tavix")
set(CPACK_PACKAGE_CONTACT "Tavix <support@tavix.example>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for online exam events")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${TAVIX_DEBIAN_RELEASE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "education")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.tavix.example/")
# The launcher hands receipts and folders to the desktop's open action.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# The long description under the summary line; CPack indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Instructors create exam and assignment events on an online exam-event
service: the question document, the window in which students can open it,
an optional time limit, and the students with their passwords and extra-time
accommodations. They pay the fee by card or coupon, follow who has submitted
and download the answer files. Students open an event with its code, read
the question, upload their answer and keep the receipt.
.
The package also holds tavix-service, the service itself for those who run
one (SQLite or PostgreSQL storage, HTTPS), and tavix-crypt, a support tool
for the program's encrypted records.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
