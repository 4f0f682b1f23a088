\version "2.24.0"
% Graces after the last note of the voice: nothing follows them.
\relative c'' {
  c2 \afterGrace e2 { f16 g }
}
