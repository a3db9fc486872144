; UCZEN: looks along three
; lines and turns to the
; enemy it sees.
START    SEEK F,TANK
         JZ SHOOT
         SEEK R,TANK
         JZ TURNR
         SEEK L,TANK
         JZ TURNL
         TOUCH F,EMPTY
         JNZ TURNR
         FORWD 1
         JMP START
SHOOT    FILO X
         JMP START
TURNR    RIGHT 1
         JMP START
TURNL    LEFT 1
         JMP START
