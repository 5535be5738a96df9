#pragma once

#include <QByteArrayView>

// Which URL representations ("public.url") may be handed on as links. Their bytes are
// untrusted: a peer or a clipboard owner can put anything there, and what is served as
// text/uri-list is read by file managers and editors as files to open or copy. A file is
// only ever referred to by a file URL representation, which never syncs.
namespace WebURL {

// Whether `blob` may be served as a URI: not blank, one line with no control character
// at all, and not a file URL ("file:" in any case, after any leading spaces).
bool isServable(QByteArrayView blob);

// Whether a peer's `blob` may be kept as a URL: servable, and as a whole exactly one
// absolute URL in strict syntax, nothing before or after it, whose scheme is http, https
// or ftp (with a host) or mailto (with an address).
bool isAcceptedFromPeer(QByteArrayView blob);

}  // namespace WebURL
