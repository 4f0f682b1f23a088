\version "2.24.0"
\header { title = "Only words" }
\markup { Nothing to play here. }
