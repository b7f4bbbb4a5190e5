/*
 * Implements two-way assignment. Assign passes a non-null Source to Source->AssignTo, whose base
 * version calls AssignError on the destination, so a copy fails unless one side overrides its
 * half.
 */
#include "rtl/Persistent.h"

IMPLEMENT_CLASS(TPersistent)

void TPersistent::Assign(TPersistent* Source) {
    if (Source) Source->AssignTo(this);
    else AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
    String sourceName = Source ? Source->ClassName() : String(u"nil");
    throw EConvertError(u"Cannot assign a %s to a %s", {sourceName, ClassName()});
}

String TPersistent::GetNamePath() {
    String s = ClassName();
    if (TPersistent* owner = GetOwner()) {
        String ownerPath = owner->GetNamePath();
        if (!ownerPath.empty()) s = ownerPath + u"." + s;
    }
    return s;
}
