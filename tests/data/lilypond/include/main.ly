\version "2.24.0"
\include "melody.ily"
\score { \new Staff \melody \layout { } }
