%% Plivora's settings for importing a LilyPond source.
%%
%% LilyPond includes this file before the user's file (-dinclude-settings).
%% It plays out every repeat and writes each note, mark, bar and tempo that
%% LilyPond interprets as one tab-separated line of the events file named by
%% the environment variable ACCORDION_EVENTS:
%%
%%   MAIN GRACE <tab> KIND [<tab> VALUE ...]
%%
%% MAIN and GRACE are exact fractions of a whole note ("3/4 -1/16"). Without
%% ACCORDION_EVENTS the file writes nothing. Nothing here reads the user's
%% text as code: texts only ever become values of a line.

\version "2.24.0"

#(define accordion-events-port
   (let ((path (getenv "ACCORDION_EVENTS")))
     (and (string? path)
          (not (string-null? path))
          (let ((port (open-output-file path)))
            (set-port-encoding! port "UTF-8")
            port))))

%% Every repeat played out as written: volte, alternatives, tremolo and
%% percent repeats. It runs first, before LilyPond measures the music.
#(set! toplevel-music-functions
       (cons unfold-repeats-fully toplevel-music-functions))

%%% Values

%% A tab or line break inside a text would split its line; they become blanks.
#(define (accordion-clean text)
   (string-map (lambda (c)
                 (if (memv c '(#\tab #\newline #\return #\vt #\page)) #\space c))
               text))

%% The bellows glyph a markup draws, if any: a mark or a text made only of
%% the push or pull sign is written as the glyph's name.
#(define (accordion-bellows-glyph markup)
   (cond ((and (pair? markup)
               (eq? (car markup) musicglyph-markup)
               (pair? (cdr markup))
               (member (cadr markup) '("accordion.push" "accordion.pull")))
          (cadr markup))
         ((pair? markup)
          (or (accordion-bellows-glyph (car markup))
              (accordion-bellows-glyph (cdr markup))))
         (else #f)))

%% The plain string of a text or markup; "" for anything else.
#(define (accordion-text value)
   (accordion-clean
    (cond ((string? value) value)
          ((markup? value)
           (or (accordion-bellows-glyph value)
               (catch #t
                 (lambda () (markup->string value))
                 (lambda args ""))))
          ((number? value) (number->string value))
          (else ""))))

#(define (accordion-value value)
   (cond ((string? value) (accordion-clean value))
         ((and (number? value) (exact? value) (integer? value)) (number->string value))
         ((and (number? value) (real? value)) (number->string (exact->inexact value)))
         ((symbol? value) (accordion-clean (symbol->string value)))
         (else (accordion-text value))))

#(define (accordion-fraction numerator denominator)
   (string-append (number->string numerator) "/" (number->string denominator)))

#(define (accordion-moment moment)
   (string-append
    (accordion-fraction (ly:moment-main-numerator moment) (ly:moment-main-denominator moment))
    " "
    (accordion-fraction (ly:moment-grace-numerator moment) (ly:moment-grace-denominator moment))))

%% One line at the context's present moment.
#(define (accordion-write context kind . values)
   (if accordion-events-port
       (let ((port accordion-events-port))
         (display (accordion-moment (ly:context-current-moment context)) port)
         (display "\t" port)
         (display kind port)
         (for-each (lambda (value)
                     (display "\t" port)
                     (display (accordion-value value) port))
                   values)
         (newline port))))

%%% Numbering, per score: staves, voices and parts in order of first use.

#(define accordion-score-count 0)
#(define accordion-staff-numbers (make-hash-table))
#(define accordion-voice-numbers (make-hash-table))
#(define accordion-part-numbers (make-hash-table))

#(define (accordion-reset-numbers)
   (set! accordion-staff-numbers (make-hash-table))
   (set! accordion-voice-numbers (make-hash-table))
   (set! accordion-part-numbers (make-hash-table))
   (set! accordion-staff-fifths (make-hash-table)))

#(define (accordion-next-number table key)
   (let ((number (1+ (hash-count (const #t) table))))
     (hashq-set! table key number)
     number))

%% The context's own instrument name, not one inherited from above.
#(define (accordion-own-name context)
   (if (eq? (ly:context-property-where-defined context 'instrumentName) context)
       (accordion-text (ly:context-property context 'instrumentName))
       ""))

#(define (accordion-staff-group staff)
   (let ((parent (ly:context-parent staff)))
     (and parent
          (memq (ly:context-name parent) '(PianoStaff GrandStaff))
          parent)))

%% The staff's number; its "staff" line is written the first time.
#(define (accordion-staff-number voice)
   (let* ((staff (or (ly:context-find voice 'Staff) voice))
          (known (hashq-ref accordion-staff-numbers staff)))
     (or known
         (let* ((number (accordion-next-number accordion-staff-numbers staff))
                (group (accordion-staff-group staff))
                (owner (or group staff))
                (part (or (hashq-ref accordion-part-numbers owner)
                          (accordion-next-number accordion-part-numbers owner))))
           (accordion-write voice "staff" number part
                            (accordion-own-name owner) (accordion-own-name staff))
           number))))

#(define (accordion-voice-number voice)
   (or (hashq-ref accordion-voice-numbers voice)
       (accordion-next-number accordion-voice-numbers voice)))

%% A line of a voice: its staff and voice numbers come first.
#(define (accordion-voice-line voice kind . values)
   (let ((staff (accordion-staff-number voice)))
     (apply accordion-write voice kind staff (accordion-voice-number voice) values)))

%%% Notes

%% Key signatures as fifths, by staff: twice the sum of the key's
%% alterations. Kept here rather than read from keyAlterations, which only
%% printed output sets.
#(define accordion-staff-fifths (make-hash-table))

#(define (accordion-key-fifths alterations)
   (if (list? alterations)
       (inexact->exact
        (round (* 2 (apply + (filter-map (lambda (entry)
                                            (and (pair? entry) (real? (cdr entry)) (cdr entry)))
                                          alterations)))))
       0))

%% A transposing instrument's key sounds transposed too, like its notes.
#(define (accordion-pitch-fifths pitch)
   (+ (vector-ref #(0 2 4 -1 1 3 5) (ly:pitch-notename pitch))
      (* 14 (ly:pitch-alteration pitch))))

#(define (accordion-fifths voice)
   (let* ((staff (or (ly:context-find voice 'Staff) voice))
          (written (hashq-ref accordion-staff-fifths staff 0))
          (transposition (ly:context-property voice 'instrumentTransposition))
          (fifths (if (ly:pitch? transposition)
                      (+ written (accordion-pitch-fifths transposition))
                      written)))
     ;; The enharmonic key nearer to C: seven sharps at most, seven flats.
     (inexact->exact
      (round (cond ((> fifths 7) (- fifths 12))
                   ((< fifths -7) (+ fifths 12))
                   (else fifths))))))

#(define (accordion-transposition context)
   (let ((pitch (ly:context-property context 'instrumentTransposition)))
     (if (ly:pitch? pitch) (ly:pitch-semitones pitch) 0)))

#(define (accordion-property thing name)
   (cond ((ly:stream-event? thing) (ly:event-property thing name))
         ((ly:music? thing) (ly:music-property thing name))
         (else '())))

#(define (accordion-is? thing class)
   (cond ((ly:stream-event? thing) (ly:in-event-class? thing class))
         ((ly:music? thing) (music-is-of-type? thing class))
         (else #f)))

#(define (accordion-parenthesized? event)
   (any (lambda (tweak)
          (and (pair? tweak)
               (or (eq? (car tweak) 'parenthesized)
                   (and (pair? (car tweak)) (eq? (cdar tweak) 'parenthesized)))
               (cdr tweak)))
        (accordion-property event 'tweaks)))

%% What a note carries with it (those its voice did not hear as events).
#(define (accordion-attached articulation)
   (cond ((accordion-is? articulation 'fingering-event)
          (string-append "finger:" (accordion-value (accordion-property articulation 'digit))))
         ((accordion-is? articulation 'tie-event) "tie")
         ((accordion-is? articulation 'articulation-event)
          (string-append "art:" (accordion-value (accordion-property articulation 'articulation-type))))
         (else "-")))

%% The values of a "note" line after staff and voice, or #f for a note
%% without pitch (a drum).
#(define (accordion-note-values voice event)
   (let ((pitch (ly:event-property event 'pitch))
         (duration (ly:event-property event 'duration))
         (attached (ly:event-property event 'articulations '())))
     (and (ly:pitch? pitch)
          (ly:duration? duration)
          (let ((length (ly:duration-length duration)))
            (append
             (list (+ 60 (ly:pitch-semitones pitch) (accordion-transposition voice))
                   (accordion-fraction (ly:moment-main-numerator length)
                                       (ly:moment-main-denominator length))
                   (if (accordion-parenthesized? event) "paren" "-")
                   (accordion-fifths voice))
             (map accordion-attached (if (list? attached) attached '())))))))

%% The kind and values of a voice line for an event.
#(define (accordion-event-values voice event)
   (define (property name) (ly:event-property event name))
   (cond ((ly:in-event-class? event 'note-event)
          (let ((values (accordion-note-values voice event)))
            (and values (cons "note" values))))
         ((ly:in-event-class? event 'articulation-event) (list "art" (property 'articulation-type)))
         ((ly:in-event-class? event 'fingering-event) (list "finger" (property 'digit)))
         ((ly:in-event-class? event 'tie-event) (list "tie"))
         ((ly:in-event-class? event 'slur-event) (list "slur" (property 'span-direction)))
         ((ly:in-event-class? event 'absolute-dynamic-event) (list "dynamic" (accordion-text (property 'text))))
         ((ly:in-event-class? event 'crescendo-event) (list "cresc" (property 'span-direction)))
         ((ly:in-event-class? event 'decrescendo-event) (list "decresc" (property 'span-direction)))
         ((ly:in-event-class? event 'trill-span-event) (list "trill" (property 'span-direction)))
         ((ly:in-event-class? event 'arpeggio-event) (list "arpeggio"))
         ((ly:in-event-class? event 'text-script-event) (list "text" (accordion-text (property 'text))))
         ((ly:in-event-class? event 'tremolo-event) (list "tremolo" (property 'tremolo-type)))
         (else #f)))

%%% The translators

%% Voice events are written at the end of their time step, once every key
%% change of the step has been heard, in the order they came.
#(define (accordion-voice-translator context)
   (let ((heard '()))
     (define (hear translator event) (set! heard (cons event heard)))
     (make-translator
      (listeners
       (note-event . hear)
       (articulation-event . hear)
       (fingering-event . hear)
       (tie-event . hear)
       (slur-event . hear)
       (absolute-dynamic-event . hear)
       (crescendo-event . hear)
       (decrescendo-event . hear)
       (trill-span-event . hear)
       (arpeggio-event . hear)
       (text-script-event . hear)
       (tremolo-event . hear))
      ((stop-translation-timestep translator)
       (for-each (lambda (event)
                   (let ((line (accordion-event-values context event)))
                     (if line (apply accordion-voice-line context line))))
                 (reverse heard))
       (set! heard '())))))

#(define (accordion-staff-translator context)
   (make-translator
    (listeners
     ((key-change-event translator event)
      (hashq-set! accordion-staff-fifths context
                  (accordion-key-fifths (ly:event-property event 'pitch-alist)))))))

%% The header field as plain text, from the file's top-level header.
#(define (accordion-header-field name)
   (catch #t
     (lambda ()
       (let ((header (ly:parser-lookup '$defaultheader)))
         (and (module? header)
              (let ((value (ly:modules-lookup (list header) name)))
                (and value (accordion-text value))))))
     (lambda args #f)))

#(define (accordion-mark context event)
   (let ((label (ly:event-property event 'label #f))
         (text (ly:event-property event 'text #f)))
     (accordion-write context "mark"
                      (cond ((markup? text) (accordion-text text))
                            ((number? label) label)
                            ((markup? label) (accordion-text label))
                            (else "")))))

#(define (accordion-tempo context event)
   (let ((text (ly:event-property event 'text #f))
         (unit (ly:event-property event 'tempo-unit #f))
         (count (ly:event-property event 'metronome-count #f)))
     (if (and text (markup? text))
         (accordion-write context "tempotext" (accordion-text text)))
     (let ((count (if (pair? count) (car count) count)))
       (if (and (ly:duration? unit) (real? count))
           (let ((length (ly:duration-length unit)))
             (accordion-write context "tempo"
                              (exact->inexact
                               (* count 4 (/ (ly:moment-main-numerator length)
                                             (ly:moment-main-denominator length))))))))))

#(define (accordion-score-translator context)
  (let ((last-bar #f)
        (last-time #f))
    (make-translator
     ((initialize translator)
      (set! accordion-score-count (1+ accordion-score-count))
      (accordion-reset-numbers)
      (accordion-write context "score" accordion-score-count)
      (for-each (lambda (field)
                  (let ((value (accordion-header-field field)))
                    (if value (accordion-write context (symbol->string field) value))))
                '(title subtitle composer copyright)))
     ;; By the end of a time step every property of the step is in place.
     ((stop-translation-timestep translator)
      (let* ((now (ly:context-current-moment context))
             (main (ly:moment-main now))
             (position (ly:context-property context 'measurePosition #f))
             (fraction (ly:context-property context 'timeSignatureFraction #f)))
        (if (and (ly:moment? position)
                 (zero? (ly:moment-main-numerator position))
                 (not (equal? main last-bar)))
            (begin
              (set! last-bar main)
              (accordion-write context "bar")))
        (if (and (pair? fraction) (not (equal? fraction last-time)))
            (begin
              (set! last-time fraction)
              (accordion-write context "time" (car fraction) (cdr fraction))))))
     (listeners
      ((rehearsal-mark-event translator event) (accordion-mark context event))
      ((ad-hoc-mark-event translator event) (accordion-mark context event))
      ((text-mark-event translator event) (accordion-mark context event))
      ((tempo-change-event translator event) (accordion-tempo context event)))
     ((finalize translator)
      (if accordion-events-port (force-output accordion-events-port))))))

%%% Installed for printed and for MIDI output alike.

\layout {
  \context { \Score \consists #accordion-score-translator }
  \context { \Staff \consists #accordion-staff-translator }
  \context { \Voice \consists #accordion-voice-translator }
}

\midi {
  \context { \Score \consists #accordion-score-translator }
  \context { \Staff \consists #accordion-staff-translator }
  \context { \Voice \consists #accordion-voice-translator }
}
