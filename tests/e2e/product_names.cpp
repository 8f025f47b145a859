/*
 * Defines the product's current full name and registry path.
 */
#include "e2e/product_names.h"

namespace e2e {

const wchar_t kFullName[] = L"Talvex Online";
const wchar_t kRegPath[] = L"Software\\Talvex\\Launcher";

}  // namespace e2e
