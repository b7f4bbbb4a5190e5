/*
 * Builds a gtest fixture on a headless backend. Each test starts with a fresh application, the
 * default style and a shown 400 by 300 form. Teardown frees the form, then the theme services,
 * then the application. Tests place children with Add, switch styles with Style, flush painting
 * with Pump, and compare At probes against Rgb.
 */
#pragma once
// A headless session with one shown form, style switching and pixel probes, for the control
// framework's tests.

#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "core/QOZClass.h"
#include "graphics/QOZThemes.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/Themes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace ctltest {

// The backend answers 0x00RRGGBB; colours are stored blue first.
inline std::uint32_t Rgb(TColor C) {
    auto c = std::uint32_t(ColorToRGB(C));
    // Swaps the low and high bytes, so 0x00332211 becomes 0x00112233.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

struct FormTest : ::testing::Test {
    THeadlessBackend Backend;
    // Backend is declared first, so it exists before Driver is built from it.
    TTestDriver Driver{Backend};
    std::unique_ptr<TForm> Form;

    void SetUp() override {
        ResetApplication();
        Driver.SetDispatch(&ApplicationDispatch);
        TStyleManager::ResetForTesting();
        Form.reset(static_cast<TForm*>(TForm::CreateNew(nullptr)));
        Form->SetBounds(20, 20, 400, 300);
        Form->Show();
    }
    void TearDown() override {
        // The form and the controls it owns go first, so their destructors still run while the
        // theme services and application exist.
        Form.reset();
        QOZFreeThemeServices();
        QOZFreeApplication();
        TStyleManager::ResetForTesting();
    }

    // The owner is the form whatever Parent is, so every added control is freed with the form;
    // Parent decides only where it is shown.
    template <class T> T* Add(TWinControl* Parent, int X, int Y, int W, int H) {
        auto* c = new T(Form.get());
        c->SetParent(Parent);
        c->SetBounds(X, Y, W, H);
        return c;
    }
    void Style(const char16_t* Name) {
        TStyleManager::SetStyle(Name);
        Pump();
    }
    void Pump() {
        Form->Repaint();
        Driver.ProcessMessages();
    }
    std::uint32_t At(TWinControl* C, int X, int Y) { return Backend.Pixel(C->Handle(), X, Y); }
    // A graphic control has no window of its own, so its Left and Top are added and the parent's
    // window is read: for a control at (30,10), the probe at (5,5) samples parent pixel (35,15).
    std::uint32_t At(TControl* C, int X, int Y) {
        return Backend.Pixel(C->Parent()->Handle(), C->Left() + X, C->Top() + Y);
    }
};

} // namespace ctltest
