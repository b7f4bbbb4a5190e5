// The themed container component: its image-list reference (global lists by name in streams),
// its indexes and its theme mode.

#include "graphics/QOZContainerComponent.h"

#include "backend/Headless.h"
#include "backend/TestDriver.h"
#include "graphics/QOZCont.h"
#include "graphics/QOZImageList.h"
#include "graphics/QOZThemes.h"
#include "rtl/Streams.h"
#include "vcl/Filer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The override counts every image-list change report and keeps the sender of the last one.
// LastSender starts as a non-null value that is never dereferenced, so a report with a nullptr
// sender can be told apart from no report at all.
class TTestDialog : public TQOZContainerComponent {
    DECLARE_CLASS(TTestDialog, TQOZContainerComponent)
public:
    explicit TTestDialog(TComponent* AOwner) : TQOZContainerComponent(AOwner) {}
    void GetIMLChange(TObject* Sender) override {
        ++Changes;
        LastSender = Sender;
    }
    int Changes = 0;
    TObject* LastSender = reinterpret_cast<TObject*>(1);
};
IMPLEMENT_CLASS(TTestDialog)

class THolder : public TComponent {
    DECLARE_CLASS(THolder, TComponent)
public:
    explicit THolder(TComponent* AOwner) : TComponent(AOwner) {}
    // Every owned component is passed to Proc, so WriteComponent streams the dialog as a child of
    // the holder.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override {
        for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
    }
};
IMPLEMENT_CLASS(THolder)

class ContainerComponent : public ::testing::Test {
protected:
    THeadlessBackend Backend;
    TTestDriver Driver{Backend};
    // Registering the classes lets ReadComponent create the holder and the dialog from their class
    // names. TearDown frees the theme services created by the tests.
    void SetUp() override { RegisterClasses({TTestDialog::StaticClass(), THolder::StaticClass()}); }
    void TearDown() override { QOZFreeThemeServices(); }
};

// The whole stream is read from the start as text. ReadBuffer is skipped when the stream is empty.
std::string Text(TStream& s) {
    std::string t(std::size_t(s.Size()), '\0');
    s.SetPosition(0);
    if (!t.empty()) s.ReadBuffer(t.data(), Integer(t.size()));
    return t;
}

TEST_F(ContainerComponent, DefaultsAndIndexes) {
    TTestDialog d(nullptr);
    EXPECT_EQ(d.ThemeMode(), ttmPlatform);
    EXPECT_TRUE(d.CtlXP());
    EXPECT_EQ(d.ImageList(), nullptr);
    // A negative image index is stored as 0. Without a list, even a real change of index is stored
    // without a report.
    d.SetImageIndex(-1);
    EXPECT_EQ(d.ImageIndex(), 0);
    d.SetImageIndex(5); // no list: stored without a report
    EXPECT_EQ(d.ImageIndex(), 5);
    EXPECT_EQ(d.Changes, 0);

    TQOZImageList list(nullptr);
    d.SetImageList(&list);
    EXPECT_EQ(d.Changes, 1);
    EXPECT_EQ(d.LastSender, nullptr);
    // SetImageList reports with a nullptr sender each time it is called, even for the list it
    // already holds. SetListIndex reports only when the value actually changes.
    d.SetImageList(&list); // the same list reports again
    EXPECT_EQ(d.Changes, 2);
    d.SetListIndex(3);
    EXPECT_EQ(d.ListIndex(), 3);
    EXPECT_EQ(d.Changes, 3);
    d.SetListIndex(3);
    EXPECT_EQ(d.Changes, 3);

    // The list's own changes come through its change link, with the list as sender.
    list.Add(nullptr);
    EXPECT_EQ(d.Changes, 4);
    EXPECT_EQ(d.LastSender, &list);

    // CtlXP maps onto the theme mode: false gives ttmNone and true gives ttmPlatform.
    d.SetCtlXP(false);
    EXPECT_EQ(d.ThemeMode(), ttmNone);
    d.SetCtlXP(true);
    EXPECT_EQ(d.ThemeMode(), ttmPlatform);
    // The list is detached here because `list` was declared after `d`, so it is destroyed first.
    d.SetImageList(nullptr);
}

TEST_F(ContainerComponent, DestroyedListIsDropped) {
    TTestDialog d(nullptr);
    auto* list = new TQOZImageList(nullptr);
    d.SetImageList(list);
    d.Changes = 0;
    // Deleting the list clears the reference and reports once, with a nullptr sender.
    delete list;
    EXPECT_EQ(d.ImageList(), nullptr);
    EXPECT_EQ(d.Changes, 1);
    EXPECT_EQ(d.LastSender, nullptr);
}

TEST_F(ContainerComponent, ThemeModeFollowsTheApplicationOnRequest) {
    TTestDialog d(nullptr);
    const TQOZThemeMode saved = QOZApplication->ThemeGlobalMode();
    QOZApplication->SetGlobalThemeMode(ttmNone);
    // While the dialog does not follow the application, its mode is whatever the theme services
    // give for ttmPlatform. Once it follows, the application's ttmNone wins. The saved global mode
    // is restored at the end.
    EXPECT_EQ(d.UseThemeMode(), QOZThemeServices()->UseTheme(ttmPlatform));
    d.SetThemeGlobalMode(true);
    EXPECT_EQ(d.UseThemeMode(), ttmNone);
    EXPECT_FALSE(d.IsThemed());
    d.SetThemeGlobalMode(false);
    d.SetThemeMode(ttmNone);
    EXPECT_FALSE(d.IsThemed());
    QOZApplication->SetGlobalThemeMode(saved);
}

TEST_F(ContainerComponent, GlobalListIsStreamedByName) {
    THolder form(nullptr);
    auto* d = new TTestDialog(&form);
    d->SetName(u"Dialog");
    d->SetImageList(QOZContainer->ImageList());
    d->SetImageIndex(2);
    // With a global list assigned, CheckCont is true and HasControl is false.
    EXPECT_TRUE(d->CheckCont());
    EXPECT_FALSE(d->HasControl());
    TBytesStream s;
    WriteComponent(&s, &form);
    const std::string bytes = Text(s);
    // The global list is written as the name "QOZIML30" under "Internal", with no ImageList
    // property. Reading the stream back resolves that name to the same global list object.
    EXPECT_NE(bytes.find("Internal"), std::string::npos);
    EXPECT_NE(bytes.find("QOZIML30"), std::string::npos);
    EXPECT_EQ(bytes.find("ImageList"), std::string::npos);

    THolder back(nullptr);
    s.SetPosition(0);
    ReadComponent(&s, &back);
    auto* read = dynamic_cast<TTestDialog*>(back.FindComponent(u"Dialog"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ImageList(), QOZContainer->ImageList());
    EXPECT_EQ(read->ImageIndex(), 2);
    // Both dialogs let go of the global list before they are destroyed.
    read->SetImageList(nullptr);
    d->SetImageList(nullptr);
}

TEST_F(ContainerComponent, OldStreamsCarryCtlXP) {
    const std::string text = "object Holder: THolder\n"
                             "  object Dialog: TTestDialog\n"
                             "    CtlXP = False\n"
                             "  end\n"
                             "end\n";
    TBytesStream s(TBytes(text.begin(), text.end()));
    THolder back(nullptr);
    // The old CtlXP = False property is still read and becomes ThemeMode ttmNone. On writing, only
    // ThemeMode is emitted.
    ReadComponent(&s, &back);
    auto* read = dynamic_cast<TTestDialog*>(back.FindComponent(u"Dialog"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ThemeMode(), ttmNone);
    EXPECT_FALSE(read->CtlXP());

    // Never written back.
    TBytesStream out;
    WriteComponent(&out, &back);
    EXPECT_EQ(Text(out).find("CtlXP"), std::string::npos);
    EXPECT_NE(Text(out).find("ThemeMode"), std::string::npos);
}

} // namespace
