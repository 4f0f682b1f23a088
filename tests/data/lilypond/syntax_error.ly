\version "2.24.0"
{ c4 d e f
