#pragma once

// Where the add-on interface finds the application registry: the program
// sets it once its system services are up; unset, the registry operations
// answer -5001 and list nothing of it.

#include <functional>

class CHmApplications;

namespace ZebServices {

void SetApplicationRegistry(std::function<CHmApplications*()> registry);

} // namespace ZebServices
