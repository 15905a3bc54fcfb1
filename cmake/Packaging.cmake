# Installing and packaging. `cmake --install` puts the game in games/ and the tool in bin/, the
# shipped content (which the installed game finds in share/pixelgem beside its games/), the desktop
# entry, the icons drawn from the tutorial picture, the AppStream metadata, the compressed manual
# pages, the copyright and changelog in their standard places under the prefix; `cpack` (run in the
# build folder) makes two Debian packages of that tree: pixelgem (the game) and pixelgem-tools (the
# support and content tool, with the libraries only it needs).
include(GNUInstallDirs)
set(PIXELGEM_APP_ID org.pixelgem.pixelgem)
# One version, project(VERSION): the programs' --version, the analytics' app version, the package.
set(PIXELGEM_VERSION ${PROJECT_VERSION})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/app/AppServices.cpp ${CMAKE_SOURCE_DIR}/tools/pixelgem-tool/main.cpp
  APPEND PROPERTY COMPILE_DEFINITIONS PIXELGEM_VERSION="${PIXELGEM_VERSION}")
set(PIXELGEM_GAMES_DIR games)

# Hardened programs, as Debian builds them: fortified libc calls, a strong stack protector, and
# relocations resolved and made read-only at start (full RELRO). Not under the sanitizers, nor in
# the unoptimised compile-only check (fortifying needs the optimiser).
if(NOT PIXELGEM_SANITIZE AND NOT PIXELGEM_FUZZ AND NOT PIXELGEM_COMPILE_ONLY)
  get_property(pixelgem_targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS pixelgem_targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
      target_compile_options(${target} PRIVATE -fstack-protector-strong
        $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
    endif()
  endforeach()
  target_link_options(pixelgem PRIVATE -Wl,-z,relro -Wl,-z,now)
  target_link_options(pixelgem-tool PRIVATE -Wl,-z,relro -Wl,-z,now)
endif()

file(RELATIVE_PATH pixelgem_installed_assets "/${PIXELGEM_GAMES_DIR}" "/${CMAKE_INSTALL_DATADIR}/pixelgem")
target_compile_definitions(pixelgem_platform PRIVATE PIXELGEM_INSTALLED_ASSETS="${pixelgem_installed_assets}")
# The compile-only check links no tool to draw icons with and installs nothing.
if(PIXELGEM_COMPILE_ONLY)
  return()
endif()

install(TARGETS pixelgem RUNTIME DESTINATION ${PIXELGEM_GAMES_DIR} COMPONENT game)
install(TARGETS pixelgem-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
# The font is the system's DejaVu Sans (fonts-dejavu-core), not a second copy (paths::FontFile).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pixelgem COMPONENT game
  PATTERN "DejaVuSans.ttf" EXCLUDE PATTERN "DejaVuSans-LICENSE.txt" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${PIXELGEM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${PIXELGEM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)

# Manual pages (with the version filled in) and the changelog, compressed as Debian wants them:
# gzip -9 without a time stamp, so the same sources give the same bytes.
find_program(PIXELGEM_GZIP gzip REQUIRED)
set(pixelgem_compressed)
foreach(page pixelgem.6 pixelgem-tool.1)
  configure_file(${CMAKE_SOURCE_DIR}/dist/${page} ${CMAKE_BINARY_DIR}/dist/${page} @ONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/dist/changelog ${CMAKE_BINARY_DIR}/dist/changelog COPYONLY)
foreach(file pixelgem.6 pixelgem-tool.1 changelog)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/${file}.gz
    COMMAND ${PIXELGEM_GZIP} -9nkf ${CMAKE_BINARY_DIR}/dist/${file}
    DEPENDS ${CMAKE_BINARY_DIR}/dist/${file} COMMENT "Compressing ${file}" VERBATIM)
  list(APPEND pixelgem_compressed ${CMAKE_BINARY_DIR}/dist/${file}.gz)
endforeach()
add_custom_target(pixelgem_compressed ALL DEPENDS ${pixelgem_compressed})
install(FILES ${CMAKE_BINARY_DIR}/dist/pixelgem.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
install(FILES ${CMAKE_BINARY_DIR}/dist/pixelgem-tool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
foreach(pair game:pixelgem tools:pixelgem-tools)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${CMAKE_BINARY_DIR}/dist/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# The icons at the sizes icon themes look for, drawn by the tool from the tutorial picture. They
# are drawn again when the picture or the code that draws and writes them changes, not whenever
# the tool is relinked (the command names the tool, so it is built first).
set(pixelgem_icon_inputs ${CMAKE_SOURCE_DIR}/content/pictures/tutorial.png
  ${CMAKE_SOURCE_DIR}/tools/pixelgem-tool/IconCommand.cpp)
file(GLOB pixelgem_icon_code CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tools/pixelgem-tool/content/PngFile.*
  ${CMAKE_SOURCE_DIR}/tools/pixelgem-tool/content/Raster.*
  ${CMAKE_SOURCE_DIR}/tools/pixelgem-tool/OptionValues.h
  ${CMAKE_SOURCE_DIR}/src/base/Image.*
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
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
add_custom_target(pixelgem_icons ALL DEPENDS ${pixelgem_icons})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixelgem)
set(CPACK_PACKAGE_VERSION ${PIXELGEM_VERSION})
set(CPACK_PACKAGE_CONTACT "The pixelgem developers <maintainers@pixelgem.invalid>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game tools)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME pixelgem)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_GAME_DESCRIPTION "casual diamond-painting game\nA picture is a small grid of numbered cells, filled zone by zone with diamonds\nof the matching colour. A new daily picture every day, tools that place three\ndiamonds at once, and pictures made from the player's own photos.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME pixelgem-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "pixelgem (= ${PIXELGEM_VERSION})")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION "support and content tool for the pixelgem game\npixelgem-tool inspects the game's stored files (progress records, object\ngraphs, reminders), builds and serves the content server's release folder,\nand turns photos into pictures.")
# The dependencies are the packages of the shared libraries the programs link (dpkg-shlibdeps):
# runtime libraries only, never their -dev packages, each package only those of its own programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

if(PIXELGEM_TESTS AND NOT PIXELGEM_SANITIZE)
  # Builds the packages, checks them with lintian, unpacks them into a scratch root and starts the
  # installed program there.
  add_test(NAME Package.InstalledProgramStartsWithItsAssets
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/PackageTest.sh ${CMAKE_BINARY_DIR} ${PIXELGEM_APP_ID} ${PIXELGEM_VERSION})
  # Alone: packing and stripping take every core for a while, which would upset timed tests beside it.
  set_tests_properties(Package.InstalledProgramStartsWithItsAssets PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE
    LABELS package)
endif()
