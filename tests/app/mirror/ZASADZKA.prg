; ZASADZKA:
; takes the branch
; it stands by, then waits
; hidden and fires at what
; comes in front of it.
         IFSEE CLOSE
         FORWD 1
         FORWD 1
WATCH    SEEK F,TANK
         JZ SHOOT
         SEEK L,TANK
         JZ LSIDE
         SEEK R,TANK
         JZ RSIDE
         WAIT
         JMP WATCH
LSIDE    LEFT 1
         JMP WATCH
RSIDE    RIGHT 1
         JMP WATCH
SHOOT    FILO X
         JMP WATCH
CLOSE    FILO 1
         IRET
