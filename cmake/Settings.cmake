# Addresses fixed at build time. The defaults live under the reserved .example domain.
set(BRACKENFOLD_MAKER_URL "http://www.brackenfold.example/"
    CACHE STRING "Maker's web address (caption, About dialog, reports)")
set(BRACKENFOLD_PRODUCT_URL "http://www.brackenfold.example/brackenfold/"
    CACHE STRING "Product page (links, reports, update notice)")
set(BRACKENFOLD_ENTERPRISE_URL "http://www.brackenfold.example/enterprise/"
    CACHE STRING "Enterprise product page")
set(BRACKENFOLD_VERSION_HOST "versions.brackenfold.example"
    CACHE STRING "Host serving /product_versions.xml, optionally with :port")
set(BRACKENFOLD_MAKER_EMAIL "support@brackenfold.example"
    CACHE STRING "Maker's e-mail address (About dialog)")

# The program's identity on the desktop: the name of its menu entry, icon and metadata,
# and the window's application id (its WM class), which lets the launcher group its window.
set(BRACKENFOLD_APP_ID "org.brackenfold.Brackenfold")

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in
    ${CMAKE_BINARY_DIR}/generated/brackenfold/BuildSettings.h @ONLY)
