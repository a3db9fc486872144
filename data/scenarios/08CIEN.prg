; 08CIEN: picks up the
; branch it stands on, so
; SEEK cannot find it, and
; hunts down its lines.
         IFSHT DUCK
         RIGHT 1
HUNT     SEEK F,TANK
         JZ SHOOT
         SEEK R,TANK
         JZ TURNR
         SEEK L,TANK
         JZ TURNL
         SEEK B,TANK
         JZ TURNB
         TOUCH F,EMPTY
         JNZ TURNR
         FORWD 1
         JMP HUNT
SHOOT    FILO X
         JMP HUNT
TURNR    RIGHT 1
         JMP HUNT
TURNL    LEFT 1
         JMP HUNT
TURNB    RIGHT 2
         JMP HUNT
DUCK     TOUCH F,EMPTY
         JNZ DUCK2
         FORWD 1
         IRET
DUCK2    BACK 1
         IRET
