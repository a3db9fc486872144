; 05ZAULEK: waits in the
; maze's corridors. Looks
; down its four lines,
; turns to the enemy and
; fires low, and follows
; the wall on its right.
         IFSHT DODGE
SCAN     SEEK F,TANK
         JZ SHOOT
         SEEK R,TANK
         JZ TURNR
         SEEK L,TANK
         JZ TURNL
         SEEK B,TANK
         JZ TURNB
         TOUCH R,EMPTY
         JZ TURNR
         TOUCH F,EMPTY
         JZ GO
         LEFT 1
         JMP SCAN
GO       FORWD 1
         JMP SCAN
SHOOT    FILO X
         JMP SCAN
TURNR    RIGHT 1
         SEEK F,TANK
         JZ SHOOT
         TOUCH F,EMPTY
         JZ GO
         JMP SCAN
TURNL    LEFT 1
         JMP SCAN
TURNB    RIGHT 2
         JMP SCAN
DODGE    TOUCH F,EMPTY
         JNZ DBACK
         FORWD 1
         IRET
DBACK    TOUCH B,EMPTY
         JNZ DOUT
         BACK 1
DOUT     IRET
