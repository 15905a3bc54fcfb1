# Installing and packaging. `cmake --install` puts the programs, the shipped content (which the
# installed program finds in share/pixelgem beside its bin/), the desktop entry, the icons drawn
# from the tutorial picture, the AppStream metadata and the manual pages in their standard places
# under the prefix; `cpack` (run in the build folder) makes a Debian package of the same tree,
# depending on the runtime libraries the programs link.
include(GNUInstallDirs)
set(PIXELGEM_APP_ID org.pixelgem.pixelgem)
set(PIXELGEM_VERSION 0.1.0)

file(RELATIVE_PATH pixelgem_installed_assets "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_DATADIR}/pixelgem")
target_compile_definitions(pixelgem_platform PRIVATE PIXELGEM_INSTALLED_ASSETS="${pixelgem_installed_assets}")

install(TARGETS pixelgem pixelgem-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pixelgem)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${PIXELGEM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${PIXELGEM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/dist/pixelgem.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/dist/pixelgem-tool.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The icons at the sizes icon themes look for, drawn by the tool from the tutorial picture. They
# are drawn again when the picture or the code that draws and writes them changes, not whenever
# the tool is relinked (the command names the tool, so it is built first).
set(pixelgem_icon_inputs ${CMAKE_SOURCE_DIR}/content/pictures/tutorial.png
  ${CMAKE_SOURCE_DIR}/tools/pixelgem-tool/IconCommand.cpp)
file(GLOB pixelgem_icon_code CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tools/pixelgem-tool/content/PngFile.*
  ${CMAKE_SOURCE_DIR}/tools/pixelgem-tool/content/Raster.*
  ${CMAKE_SOURCE_DIR}/tools/pixelgem-tool/OptionValues.h
  ${CMAKE_SOURCE_DIR}/src/platform/image/Image.*
  ${CMAKE_SOURCE_DIR}/src/platform/image/ImageCodec.*
  ${CMAKE_SOURCE_DIR}/src/platform/image/Png*
  ${CMAKE_SOURCE_DIR}/src/platform/Files.*)
list(APPEND pixelgem_icon_inputs ${pixelgem_icon_code})
set(pixelgem_icons)
foreach(size 16 24 32 48 64 128 256 512)
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${PIXELGEM_APP_ID}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND pixelgem-tool icon ${CMAKE_SOURCE_DIR}/content/pictures/tutorial.png ${icon} --size ${size}
    DEPENDS ${pixelgem_icon_inputs}
    COMMENT "Drawing the ${size}x${size} icon" VERBATIM)
  list(APPEND pixelgem_icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(pixelgem_icons ALL DEPENDS ${pixelgem_icons})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixelgem)
set(CPACK_PACKAGE_VERSION ${PIXELGEM_VERSION})
set(CPACK_PACKAGE_CONTACT "The pixelgem developers <maintainers@pixelgem.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual diamond-painting game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "casual diamond-painting game\n A picture is a small grid of numbered cells, filled zone by zone with diamonds\n of the matching colour. Includes pixelgem-tool, its support and content tool.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The dependencies are the packages of the shared libraries the programs link (dpkg-shlibdeps):
# runtime libraries only, never their -dev packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

if(PIXELGEM_TESTS AND NOT PIXELGEM_SANITIZE)
  # Builds the package, unpacks it into a scratch root and starts the installed program there.
  add_test(NAME Package.InstalledProgramStartsWithItsAssets
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/PackageTest.sh ${CMAKE_BINARY_DIR} ${PIXELGEM_APP_ID})
  # Alone: packing and stripping take every core for a while, which would upset timed tests beside it.
  set_tests_properties(Package.InstalledProgramStartsWithItsAssets PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE
    LABELS package)
endif()
