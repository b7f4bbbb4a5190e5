#include "controls/QOZBase.h"

#include "rtl/Exceptions.h"
#include "vcl/Classes.h"

void QOZRaiseDockError(TComponent* DockComponent, TComponent* Control) {
    const String dock = DockComponent ? DockComponent->Name() : String();
    const String ctl = Control ? Control->Name() : String();
    throw Exception(u"Component " + dock + u":" + u"\r" + u"A TQOZDockLabel- or" +
                    u" Button component was already attached to the component: " + ctl + u"\r" +
                    u"Only one QOZDockXXXX per control is allowed.");
}
