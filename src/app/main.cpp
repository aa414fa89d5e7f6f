#include "app/orvana_app.h"

wxIMPLEMENT_APP(_OrvanaApp);
