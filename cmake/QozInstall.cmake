# Installs the libraries, their headers and a package config so another program can
#   find_package(QOZ) and link QOZ::platform_rtl, QOZ::qoz_core, ...
include(CMakePackageConfigHelpers)
get_property(targets GLOBAL PROPERTY QOZ_INSTALL_TARGETS)
if(targets)
    install(TARGETS ${targets} EXPORT QOZTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
    install(EXPORT QOZTargets NAMESPACE QOZ:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QOZ)
endif()
foreach(dir platform/rtl platform/win platform/backend platform/vcl)
    if(EXISTS ${QOZ_ROOT}/${dir})
        install(DIRECTORY ${QOZ_ROOT}/${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qoz/platform
            FILES_MATCHING PATTERN "*.h")
    endif()
endforeach()
foreach(dir core graphics controls indicators edits pickers html lists text richtext grid)
    if(EXISTS ${QOZ_ROOT}/${dir})
        install(DIRECTORY ${QOZ_ROOT}/${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qoz
            FILES_MATCHING PATTERN "*.h")
    endif()
endforeach()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/QOZConfig.cmake.in
    ${CMAKE_BINARY_DIR}/QOZConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QOZ)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QOZConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QOZConfig.cmake ${CMAKE_BINARY_DIR}/QOZConfigVersion.cmake
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/QOZ)
