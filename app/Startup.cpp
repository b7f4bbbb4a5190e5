#include "Startup.h"

#include "uVCLStyles.h"
#include "vcl/Themes.h"

void StartGallery() {
    Application->Initialize();
    Application->SetMainFormOnTaskbar(true);
    // An unknown name is reported by the style manager's own dialog; start-up goes on with the
    // system style.
    TStyleManager::TrySetStyle(u"Sapphire Kamri", true);
    Application->CreateForm(Form3);
}
