// Placeholder until the full Format lands: %s and %d only.
#include "rtl/Exceptions.h"

String Format(const String& Fmt, TVarRecs Args) {
    String out;
    auto it = Args.begin();
    for (std::size_t i = 0; i < Fmt.size(); ++i) {
        if (Fmt[i] != u'%' || i + 1 >= Fmt.size()) {
            out.push_back(Fmt[i]);
            continue;
        }
        Char k = Fmt[++i];
        if (k == u'%') {
            out.push_back(u'%');
            continue;
        }
        if (it == Args.end()) throw EConvertError(u"Format '" + Fmt + u"' invalid or incompatible with argument");
        const TVarRec& a = *it++;
        if (k == u's' && a.VType == TVarRec::vtUnicodeString) out += *a.VUnicodeString;
        else if (k == u's' && a.VType == TVarRec::vtPWideChar) out += a.VPWideChar;
        else if (k == u'd' && a.VType == TVarRec::vtInteger) {
            std::string d = std::to_string(a.VInteger);
            out.append(d.begin(), d.end());
        } else
            throw EConvertError(u"Format '" + Fmt + u"' invalid or incompatible with argument");
    }
    return out;
}
