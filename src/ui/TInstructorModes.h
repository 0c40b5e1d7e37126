// Modes shared by the instructor dialogs: which event operation runs, and whether accommodations show.
#pragma once

// Whether the accommodation columns (extra time, personal windows, check-out) are shown and editable.
enum TAccommMode { amHide = 0, amShow = 1 };

// The event dialog's operation: creating a new event or editing one fetched from the service.
enum TOperationMode { omAdd = 0, omEdit = 1 };
