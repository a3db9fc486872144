; 11MUR: sits in a ring of
; rocks, closes its door
; with a block, and lobs
; shells over the wall at
; a tank in its lines.
         BACK 1
         BLOCK
         FORWD 1
GUARD    MOV C,2
LINE     LOOK F,C
         CMP X,11
         JZ AIMF
         LOOK R,C
         CMP X,11
         JZ AIMR
         LOOK B,C
         CMP X,11
         JZ AIMB
         LOOK L,C
         CMP X,11
         JZ AIML
         INC C
         CMP C,4
         JNZ LINE
         RADAR
         JMP GUARD
AIMF     MOV B,0
         JMP TURN
AIMR     MOV B,1
         JMP TURN
AIMB     MOV B,2
         JMP TURN
AIML     MOV B,-1
TURN     TRDIR A
         CMP A,B
         JZ FIRE1
         TRGT 1
         JMP TURN
FIRE1    FIRE C
         JMP GUARD
