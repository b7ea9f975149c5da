#pragma once

// The drawing library's system services as the application provides them:
// files through the platform, and the library's result codes in the
// application's translated words.

#include "drawing/OdRxSystemServices.h"

class CODASystemServices : public OdBasicSystemServices
{
public:
    OdString formatMessage(unsigned int code, va_list* argList = nullptr) override;
};
