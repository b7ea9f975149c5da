// The interface's meta-object is compiled with this file.
#include "app/CHmNetworkAccessManager.h"
