#pragma once
// Small routines that several control families share.

class TComponent;

// A dock label or dock button found another one already attached to Control.
[[noreturn]] void QOZRaiseDockError(TComponent* DockComponent, TComponent* Control);
