// The gallery program: one main window showing the control library under the style engine.

#include "Startup.h"
#include "backend/PlatformBackend.h"
#include "vcl/Forms.h"

int main() {
    InitPlatformBackend();
    StartGallery();
    Application->Run();
    DonePlatformBackend();
    return 0;
}
