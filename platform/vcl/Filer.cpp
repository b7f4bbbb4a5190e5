#include "vcl/Classes.h"

// Streaming arrives with the streams; until then components have nothing to read or write.
void TComponent::ReadState(TReader*) {}
void TComponent::WriteState(TWriter*) {}
void TComponent::DefineProperties(TFiler*) {}
