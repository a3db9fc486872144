; TROP: looks far ahead,
; a hidden tank too, turns
; to a tank on its sides
; and fires low; roams.
         IFSHT DODGE
SCAN     MOV A,7
LF       LOOK F,A
         CMP X,11
         JZ SHOOT
         LOOP LF,A
         SEEK R,TANK
         JZ RSIDE
         SEEK L,TANK
         JZ LSIDE
         SEEK B,TANK
         JZ REAR
         LOOK R,1
         CMP X,11
         JZ RSIDE
         LOOK L,1
         CMP X,11
         JZ LSIDE
         TOUCH F,EMPTY
         JNZ TURN
         FORWD 1
         JMP SCAN
TURN     RIGHT 1
         JMP SCAN
SHOOT    FILO A
         JMP SCAN
RSIDE    RIGHT 1
         JMP SCAN
LSIDE    LEFT 1
         JMP SCAN
REAR     RIGHT 2
         JMP SCAN
DODGE    TOUCH R,EMPTY
         JNZ DODGE2
         RIGHT 1
         FORWD 1
         IRET
DODGE2   LEFT 1
         FORWD 1
         IRET
