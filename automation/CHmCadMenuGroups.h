#pragma once

// The MenuGroups collection: the customization groups the user-interface
// manager holds, by position or exact name, and the loading of a partial
// customization file.

#include "dispatch/CHmDispatch.h"

class CHmCadMenuGroups : public CHmDispatch
{
};

HRESULT HmCreateMenuGroups(CHmDispatchPtr* out);
